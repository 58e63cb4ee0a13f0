# The scene of the display back ends' golden pictures, 160 x 120: a background of four
# coloured bands (the head sprite), a sprite whose green key lets the background through,
# a half-transparent sprite, and one moved by the offset of its layer. It stays until
# Escape ends the main task; the window's picture then is what the screenshot keeps.
.include "include/band_screen.s"

    # A yellow square inside a frame of key green.
    push $key
    push 40
    push 40
    push 32
    push 0
    call frame
    op =
    op ;
    push $key
    push 0
    push 0
    push 40
    push 40
    push 0x00FF00
    call full
    push $key
    push 10
    push 10
    push 20
    push 20
    push 0xFFFF00
    call full

    # A white frame with a black corner, shown at half strength and on layer 1.
    push $box
    push 40
    push 40
    push 32
    push 0
    call frame
    op =
    op ;
    push $box
    push 0
    push 0
    push 40
    push 40
    push 0xFFFFFF
    call full
    push $box
    push 0
    push 0
    push 20
    push 20
    push 0x000000
    call full

    # Sprite 0 at the back: the background.
.include "include/back_sprite.s"

    # Sprite 1: the keyed square at (20, 20).
    push $s1
    call spget
    op =
    op ;
    push $s1
    push $key
    push 0
    push 0
    push 0
    push 0
    call spset
    push $s1
    push 0
    push 20
    push 20
    push 0
    push 0
    push 1
    push 0.0
    call spmove

    # Sprite 2: the box at half strength (own alpha 128: flag 8 and 128 in bits 8-15).
    push $s2
    call spget
    op =
    op ;
    push $s2
    push $box
    push 0
    push 0
    push 0
    push 0
    call spset
    push $s2
    push 0x8008
    push 70
    push 20
    push 0
    push 0
    push 2
    push 0.0
    call spmove

    # Sprite 3: the box on layer 1 (bits 4-7), which is moved by (10, 5) and fully shown.
    push 1
    push 10
    push 5
    push 255
    call splayer
    push $s3
    call spget
    op =
    op ;
    push $s3
    push $box
    push 10
    push 10
    push 30
    push 30
    call spset
    push $s3
    push 0x10
    push 100
    push 70
    push 0
    push 0
    push 3
    push 0.0
    call spmove

    # Shown until Escape (or X) is pressed.
frame:
    push 16
    call wait
    push done
    push 3                      # logical input 3: Escape, X or the second button
    call key
    call nifgoto                # jumps when the input is held
    push frame
    goto
done:
    call end
