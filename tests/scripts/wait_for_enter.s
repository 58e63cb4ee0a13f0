# A main script that waits, a frame at a time, until Enter (or Z) is pressed, then ends.
frame:
    push 16
    call wait
    push done
    push 2                      # logical input 2: Enter, Z or the first button
    call key
    call nifgoto                # jumps when the input is held
    push frame
    goto
done:
    call end
