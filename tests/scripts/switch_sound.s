# Plays first.wav through a channel at full volume; the first typed character stops it and
# plays second.wav instead. The title says which plays: "sound first", "sound second".
.include "include/band_screen.s"
.include "include/back_sprite.s"
    push $first
    push "first.wav"
    push 1
    call 1283                   # create a channel: its handle
    op =
    op ;
    push $first
    push 0                      # priority
    push 0                      # volume: full
    push 0                      # pan: centre
    push 0                      # mode: once
    call 1284
    push "sound first"
    call title

wait_key:
    push 16
    call wait
    push $char
    call charget
    op =
    op ;
    push wait_key               # ifgoto goes there unless a character waits
    push $char
    push 0
    op !=
    ifgoto
    push $first
    call 1285                   # stop the first sound
    push $second
    push "second.wav"
    push 1
    call 1283
    op =
    op ;
    push $second
    push 0
    push 0
    push 0
    push 0
    call 1284
    push "sound second"
    call title

stay:
    push 16
    call wait
    push stay
    goto
