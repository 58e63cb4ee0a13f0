# The scenes' screen of four coloured bands (160 x 120), telling in the window title where
# each left click landed, for a test that plays it from outside the program:
#   "bands ready"     the screen is shown, no click yet
#   "left X Y"        the last left click was at X, Y
.include "include/band_screen.s"
.include "include/back_sprite.s"
    push "bands ready"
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
    push "left {$x} {$y}"
    call title
    push wait_left
    goto
