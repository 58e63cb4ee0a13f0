# Tells in the window title where the game reads the mouse (mouse_x, mouse_y, in the game
# screen's pixels), once the reading has held still for five frames in a row: "mouse X Y".
# A reading that only now and then is right never shows.
.include "include/band_screen.s"
.include "include/back_sprite.s"
    push $x
    push -99999
    op =
    op ;
    push $y
    push -99999
    op =
    op ;
    push $n
    push 0
    op =
    op ;
loop:
    push 16
    call wait
    push $nx
    push 0
    call mouse
    op =
    op ;
    push $ny
    push 1
    call mouse
    op =
    op ;
    push moved                  # ifgoto goes there unless the reading is last frame's
    push $nx
    push $x
    op ==
    push $ny
    push $y
    op ==
    op &&
    ifgoto
    push $n
    op ++
    op ;
    push loop                   # ifgoto goes there unless this is the fifth frame alike
    push $n
    push 5
    op ==
    ifgoto
    push "mouse {$x} {$y}"
    call title
    push loop
    goto
moved:
    push $x
    push $nx
    op =
    op ;
    push $y
    push $ny
    op =
    op ;
    push $n
    push 0
    op =
    op ;
    push loop
    goto
