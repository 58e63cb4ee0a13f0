# The sample game: its window stays open, sixty frames a second, until the player closes
# it (or --run-for ends the run).
frame:
    push 16
    call wait
    push frame
    goto
