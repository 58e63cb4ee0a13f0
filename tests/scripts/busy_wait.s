# A main script that waits two seconds by reading the clock until they have passed, without
# ever calling wait, then ends.
    push $start
    call clock
    op =
    op ;
spin:
    push spin                   # where nifgoto goes while the time is not up
    call clock
    push $start
    op -
    push 2000
    op <
    call nifgoto
    call end
