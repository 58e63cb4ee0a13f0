# The debugger's scene views: the band screen of 160 x 120 with its background sprite, a
# frame of 5 x 3 in two colours, and a sprite of it on layer 1 (moved by 10, 5) at half
# strength with the additive blend. One pass shows it; then the script stops at `look`.
.include "include/band_screen.s"

    push $box
    push 5
    push 3
    push 32
    push 0
    call frame
    op =
    op ;
    push $box
    push 0
    push 0
    push 5
    push 3
    push 0x112233
    call full
    push $box
    push 1
    push 2
    push 3
    push 1
    push 0xFFFF00
    call full

.include "include/back_sprite.s"

    push 1
    push 10
    push 5
    push 255
    call splayer
    push $s1
    call spget
    op =
    op ;
    push $s1
    push $box
    push 0
    push 0
    push 0
    push 0
    call spset
    push $s1
    push 0x18018                # additive (1 in bits 16-19), alpha 128 (flag 8), layer 1
    push 100
    push 70
    push 0
    push 0
    push 4
    push 0.0
    call spmove
    push 16
    call wait
look:
    call end
