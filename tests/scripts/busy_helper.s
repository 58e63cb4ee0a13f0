# A task of busy_scene: draws a random number and waits 70 ms, for ever, summing what it
# drew.
    push $sum
    push 0
    op =
    op ;
again:
    push $d
    push 50
    call rnd
    op =
    op ;
    push $sum
    push $d
    op +=
    op ;
    push 70
    call wait
    push again
    goto
