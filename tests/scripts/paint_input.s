# Paints what reaches the game onto a 160 x 120 screen of coloured bands, for a test that
# records a desktop run and replays it headless: a left click paints a white 6 x 6 square
# at its point, a right click a black one, and each typed character a yellow bar along the
# top, one place further each time. The title counts what was painted: "paint N".
.include "include/band_screen.s"
.include "include/back_sprite.s"
    push $n
    push 0
    op =
    op ;
    push $chars
    push 0
    op =
    op ;
    push "paint 0"
    call title

loop:
    push 16
    call wait
    push no_left                # ifgoto goes there unless a left click waits
    push 256
    call mouse
    push 1
    op ==
    ifgoto
.include "include/take_left_click.s"
    push $bg
    push $x
    push $y
    push 6
    push 6
    push 0xFFFFFF
    call full
    gosub counted
no_left:
    push no_right               # ifgoto goes there unless a right click waits
    push 260
    call mouse
    push 2
    op ==
    ifgoto
    push $x
    push 261
    call mouse
    op =
    op ;
    push $y
    push 262
    call mouse
    op =
    op ;
    push $next
    push 263
    call mouse
    op =
    op ;
    push $bg
    push $x
    push $y
    push 6
    push 6
    push 0x000000
    call full
    gosub counted
no_right:
    push $char
    call charget
    op =
    op ;
    push loop                   # ifgoto goes there unless a character waits
    push $char
    push 0
    op !=
    ifgoto
    push $bg
    push $chars
    push 4
    op *
    push 0
    push 3
    push 6
    push 0xFFFF00
    call full
    push $chars
    op ++
    op ;
    gosub counted
    push loop
    goto

counted:
    push $n
    op ++
    op ;
    push "paint {$n}"
    call title
    return
