# Plays tone.wav once through a sound channel, waits half a second and ends.
    push $ch
    push "tone.wav"
    push 1
    call 1283                   # create a channel: its handle
    op =
    op ;
    push $ch
    push 0                      # priority
    push 0                      # volume
    push 0                      # pan
    push 0                      # mode: once
    call 1284
    push 500
    call wait
    call end
