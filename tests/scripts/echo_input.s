# Tells in the window title what reaches the game, one step at a time, for a test that
# plays it from outside the program:
#   "echo ready"                  waiting for the A key to be held
#   "echo key A char N"           A is held; N is the character it typed
#   "echo left X Y"               a left click at X, Y
#   "echo right X Y"              then a right click at X, Y, until the window is closed
    push "echo ready"
    call title
wait_key:
    push 16
    call wait
    push got_key
    push 321                    # 256 + 'A': the A key's own state
    call key
    call nifgoto                # jumps once it is held
    push wait_key
    goto
got_key:                        # the character comes with the key
    push 16
    call wait
    push $char
    call charget
    op =
    op ;
    push got_key                # ifgoto goes there while no character waits
    push $char
    push 0
    op !=
    ifgoto
    push "echo key A char {$char}"
    call title

wait_left:
    push 16
    call wait
    push wait_left              # the current left click record's kind: 1 once clicked
    push 256
    call mouse
    push 1
    op ==
    ifgoto
.include "include/take_left_click.s"
    push "echo left {$x} {$y}"
    call title

wait_right:
    push 16
    call wait
    push wait_right             # the current right click record's kind: 2 once clicked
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
    push "echo right {$x} {$y}"
    call title
idle:
    push 16
    call wait
    push idle
    goto
