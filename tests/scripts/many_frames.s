# Makes 640 x 480 frames until one cannot be had, counting them in $made.
    push $made
    push 0
    op =
    op ;
more:
    push $frame
    push 640
    push 480
    push 0
    push 0
    call frame
    op =
    op ;
    push $made
    op ++
    op ;
    push more
    goto
