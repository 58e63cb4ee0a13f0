# Every instruction form at least once: the encoding and round-trip fixture of the
# assembler and disassembler. It is not a program meant to be run.
.include "include/names.s"

start:
    # Integer pushes: 0-4 have one-byte forms, then 8-, 16- and 32-bit operands.
    push 0
    push 1
    push 2
    push 3
    push 4
    push 5
    push 255
    push 256
    push 65535
    push 65536
    push -1
    push -2147483648
    push 2147483647
    push 0x7f
    push.8 0
    push.16 4
    push.32 255
    push.16 7
    # Reals: every value prints back exactly, NaN payloads included.
    push 1.5
    push -0.25
    push 0.0
    push -0.0
    push 3.40282347e+38
    push 1.40129846e-45
    push 1e10
    push inf
    push -inf
    push nan
    push nan(0x7FC00001)
    # String constants: pooled (one record per distinct text), named, every escape.
    push "plain"
    push "plain"
    push "{var 12}"
    push "{$score} points"
    push "{var 12 width -5 mode 1}"
    push "{pop}"
    push "{pop width 3 mode 1}"
    push "{var 7 width 2 mode 0 unused 9}{pop width -1 mode 1 unused 5}"
    push "全角の文字と半角ｶﾅ、ソ"
    push "bytes \x00\x7f\x80\\\"\{}\t\r\n\0"
    push.16 "a wide offset"
    push.32 str greeting
    push str greeting
    push str 1
    # Labels and variable references.
    push start
    push.16 start
    push.32 later
    push label 0x12345678
    push label 3
    push $score
    push $lives
    push var 300
    push var 70000
    push var -1
    push.32 var 1
    push void
    # Operators: every symbol, then opcodes without one.
    op ==
    op !=
    op >=
    op <=
    op <<
    op >>
    op &&
    op ||
    op +
    op -
    op *
    op /
    op %
    op >
    op <
    op &
    op |
    op ^
    op ;
    op =
    op minus
    op +=
    op -=
    op ++
    op --
    op \
    op 0x82
    op 0x93
    op 0x94
    op 0x96
    op 0x9e
    op 0xbf
    # Command calls: the one-byte shortcuts, then names from every bank and numbers.
    global
    ifgoto
    global.8
    ifgoto.32
    call nifgoto
    call abs
    call rnd
    call wait
    call bmpload
    call bmploadbg
    cmd zcopy
    cmd spset
    call fopen
    call midiplay
    call movievol
    call 0
    call 4
    call.32 5
    call.16 2
    call 100000
    call -1
    call -70000
    # Subroutine calls with every operand width.
    gosub sub
    gosub.16 sub
    gosub.32 sub
    gosub 70000
    # Jumps: the shortcut and the forced command call.
    push after_goto
    goto
after_goto:
    push after_call_goto
    call.8 goto
after_call_goto:
    push later
    goto.16
later:
    call end
sub:
    push 1
    return
    call.8 return
.strings
    # Unreachable data: invalid opcodes and raw numbers.
    .byte 0x04, 0x11, 0xff, -1
    .int16 0xBEEF, -2
    .int32 start, -5, 0xFFFFFFFF
    .float 2.5, -1
.string greeting "Hello, {$score}!"
    push "after the pool"
