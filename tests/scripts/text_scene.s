# The scene of the text golden pictures, 320 x 200: text written across anti-aliased over
# the frame's own pixels, in one bit, outlined over black and outlined over a clear frame
# with alpha; and text written down a column with the vertical face. It stays until
# Escape ends the main task (or the run's time is up).
    push $kind
    push 320
    push 200
    push 0
    push 4
    call screen
    op =
    op ;

    # The background: a dark band above a warm one.
    push $bg
    push 320
    push 200
    push 32
    push 0
    call frame
    op =
    op ;
    push $bg
    push 0
    push 0
    push 320
    push 120
    push 0x203050
    call full
    push $bg
    push 0
    push 120
    push 320
    push 80
    push 0x806040
    call full

    push $bg                    # anti-aliased over the frame (mode 0x0000FF)
    push 8
    push 8
    push 20
    push 20
    push 0x00FFFFFF
    push 0x0000FF
    push "横書きの文章 Text・１２"
    call print
    push $bg                    # one bit (mode 0x00FF00)
    push 8
    push 36
    push 16
    push 16
    push 0x00FFFF60
    push 0x00FF00
    push "一ビットの字 Bits"
    call print
    push $bg                    # outlined in the mode's colour over black
    push 8
    push 60
    push 32
    push 32
    push 0x00FFE0A0
    push 0x502010
    push "縁取り Ab"
    call print
    push $bg                    # written down the column, its brackets and dash upright
    push 280
    push 8
    push 24
    push -24
    push 0x00FFFFFF
    push 0
    push -1
    push 0
    push "縦書き「ー」"
    call print2

    # The title: outlined into a clear frame with alpha, shown over the warm band.
    push $title
    push 240
    push 48
    push 32
    push 2
    call frame
    op =
    op ;
    push $title
    push 4
    push 4
    push 32
    push 32
    push -1                     # 0xFFFFFFFF
    push -16777216              # 0xFF000000
    push -1
    push -354417664             # 0xEAE00400, the standard outline shape
    push "星の丘へ"
    call print2

.include "include/back_sprite.s"
    push $s1
    call spget
    op =
    op ;
    push $s1
    push $title
    push 0
    push 0
    push 0
    push 0
    call spset
    push $s1
    push 0
    push 8
    push 136
    push 0
    push 0
    push 1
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
