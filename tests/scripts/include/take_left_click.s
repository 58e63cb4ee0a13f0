# $x, $y: the point of the left click waiting in the click ring, which is then taken.
    push $x
    push 257
    call mouse
    op =
    op ;
    push $y
    push 258
    call mouse
    op =
    op ;
    push $next                  # the click is taken
    push 259
    call mouse
    op =
    op ;
