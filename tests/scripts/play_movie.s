# A 160 x 120 screen of coloured bands with movie.avi playing over (40, 30), 64 x 48.
# The state is polled every 16 ms; once the movie has finished the script waits until the
# run ends, leaving the finished movie's window where it is.
.include "include/band_screen.s"
    # Sprite 0 at the back: the background.
.include "include/back_sprite.s"

    push "movie.avi"
    push 40
    push 30
    push 64
    push 48
    push 0                      # full volume
    call 1291
poll:
    push 16
    call wait
    push poll
    call 1297                   # 1 while the movie runs
    push 1
    op ==
    call nifgoto                # jumps while it does
rest:
    push 16
    call wait
    push rest
    goto
