# The scenes' screen, 160 x 120 (its kind in $kind), and its background frame $bg of four
# coloured bands of 30 rows.
    push $kind
    push 160
    push 120
    push 0
    push 8
    call screen
    op =
    op ;

    # The background: four bands of 30 rows.
    push $bg
    push 160
    push 120
    push 32
    push 0
    call frame
    op =
    op ;
    push $bg
    push 0
    push 0
    push 160
    push 30
    push 0x203060
    call full
    push $bg
    push 0
    push 30
    push 160
    push 30
    push 0x605030
    call full
    push $bg
    push 0
    push 60
    push 160
    push 30
    push 0x306020
    call full
    push $bg
    push 0
    push 90
    push 160
    push 30
    push 0x803080
    call full
