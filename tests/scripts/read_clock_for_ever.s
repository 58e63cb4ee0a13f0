# A main script that reads the clock for ever and never waits: the main loop never gets
# its turn again.
spin:
    push $now
    call clock
    op =
    op ;
    push spin
    goto
