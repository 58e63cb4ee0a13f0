# Everything busy at once, for the save-state tests: a looping Ogg Vorbis stream and a
# looping WAVE stream at their own volumes and pans, a file being written a record at a
# time, random numbers drawn, a picture loaded on a background thread every round, and two
# more tasks (busy_helper) waiting on their own times. Closes the file after 120 rounds;
# ends after 400.
    push $scr
    push 160
    push 120
    push 0
    push 4
    call screen
    op =
    op ;
    push $pic
    push -1
    push 0
    push 0
    push "pic.bmp"
    push 255
    push 255
    push 0
    call bmpload
    op =
    op ;
    push 7
    call srand
    push $ogg
    push "loop.ogg"
    push 1
    call sndload
    op =
    op ;
    push $ogg
    push 0                      # priority
    push -600                   # volume
    push 300                    # pan
    push 1                      # mode: loop
    call sndplay
    push $wav
    push "blip.wav"
    push 1
    call sndload
    op =
    op ;
    push $wav
    push 0
    push 0
    push -1200
    push 1
    call sndplay
    push $out
    push "journal.dat"
    push 5                      # the save folder, plain, for writing
    call fopen
    op =
    op ;
    push $first
    push "busy_helper"
    call spawn
    op =
    op ;
    push $second
    push "busy_helper"
    call spawn
    op =
    op ;
    push $n
    push 0
    op =
    op ;
round:
    push $r
    push 1000
    call rnd
    op =
    op ;
    push $loaded
    push $pic                   # a frame of its own, at a place drawn at random
    push $r
    push 100
    op %
    push 7
    push "pic.bmp"
    push 255
    push 255
    push 0
    call bmploadbg
    op =
    op ;
    push $out
    push $r
    call fsave
    push $n
    op ++
    op ;
    push still_open
    push $n
    push 120
    op !=
    call nifgoto
    push $out
    call fclose
still_open:
    push "{$n} {$r}"
    call title
    push 37
    call wait
    push round
    push $n
    push 400
    op <
    call nifgoto
    call end
