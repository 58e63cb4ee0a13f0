# The demo game: a small story in three scenes.
#
#   1. The title, by day: glowing orbs circle over the landscape, the START banner breathes,
#      and the disc's first track plays. A click, Enter or Z wipes to the night.
#   2. The hill at night: the hills ripple, the girl comes, the MIDI melody plays, and her
#      question is typed into the text window one character at a time. Two answers to
#      choose from, with the mouse or with Up, Down and Enter (Z).
#   3. A shooting star, the movie; then the disc's second track and the ending that the
#      answer chose. A last click crossfades back to the day.
#
# The save file demo.sav keeps the place in the story (the scene to go on from, the answer,
# the endings seen); the title shows it, and the story goes on from there.
#
# Sprites are taken from a fresh table, so their handles are known: 0 the back picture,
# 1 the picture coming in during a transition, 2 the banner, 3..8 the orbs, 9 the title,
# 10 the text window, 11 its text, 12 the night's vertical caption, 13 the girl, 14 the
# answers.

    push $kind
    push 640
    push 480
    push 0
    push 64
    call screen
    op =
    op ;
    push "Kobu Stage Shell demo"
    call title

# Pictures: opaque backgrounds (alpha values 255, 255), alpha pictures and the 8-bit
# mask at their own depth (mode 2).
    push $day
    push -1
    push 0
    push 0
    push "bmp\\title"
    push 255
    push 255
    push 0
    call bmpload
    op =
    op ;
    push $night
    push -1
    push 0
    push 0
    push "bmp\\night"
    push 255
    push 255
    push 0
    call bmpload
    op =
    op ;
    push $orb
    push -1
    push 0
    push 0
    push "bmp\\orb"
    push 0
    push 0
    push 2
    call bmpload
    op =
    op ;
    push $banner
    push -1
    push 0
    push 0
    push "bmp\\banner"
    push 0
    push 0
    push 2
    call bmpload
    op =
    op ;
    push $wipe
    push -1
    push 0
    push 0
    push "bmp\\wipe"
    push 255
    push 255
    push 2
    call bmpload
    op =
    op ;
    push $girl
    push -1
    push 0
    push 0
    push "bmp\\girl"
    push 0
    push 0
    push 2
    call bmpload
    op =
    op ;
    push $window
    push -1
    push 0
    push 0
    push "bmp\\window"
    push 0
    push 0
    push 2
    call bmpload
    op =
    op ;

# Sound effects, each on a channel of its own (gain 1): the cursor's tick and the bell.
    push $tick
    push "se\\select.wav"
    push 1
    call sndload
    op =
    op ;
    push $bell
    push "se\\decide.ogg"
    push 1
    call sndload
    op =
    op ;

# Fifteen sprites.
    push $k
    push 0
    op =
    op ;
take_sprite:
    push sprites_taken
    push $k
    push 15
    op <
    ifgoto
    push $handle
    call spget
    op =
    op ;
    push $k
    op ++
    op ;
    push take_sprite
    goto
sprites_taken:
    push 0
    push $day
    push 0
    push 0
    push 0
    push 0
    call spset
    push 0
    push 0
    push 0
    push 0
    push 0
    push 0
    push 0
    push 0.0
    call spmove
    push 2
    push $banner
    push 0
    push 0
    push 0
    push 0
    call spset
    push $k
    push 0
    op =
    op ;
orb_frames:
    push orbs_ready
    push $k
    push 6
    op <
    ifgoto
    push $k
    push 3
    op +
    push $orb
    push 0
    push 0
    push 0
    push 0
    call spset
    push $k
    op ++
    op ;
    push orb_frames
    goto
orbs_ready:
    push 10
    push $window
    push 0
    push 0
    push 0
    push 0
    call spset
    push 13
    push $girl
    push 0
    push 0
    push 0
    push 0
    call spset

# The disc: its tracks are the title's and the ending's music. Without it the story plays
# on in silence there.
    push $found
    call cdsearch
    op =
    op ;
    gosub read_save
    gosub make_text
    push $t
    push 0
    op =
    op ;
    push $held
    push 1
    op =
    op ;
    push $vheld
    push 0
    op =
    op ;

# ==== Scene 1: the title, by day. ======================================================
day:
    push 9                      # the title, top left
    push 0
    push 16
    push 12
    push 0
    push 0
    push 30
    push 0.0
    call spmove
    push 1                      # track 1, repeating
    push 1
    call cdplay
    push $orbflags
    push 0x10000                # blend mode 1: additive
    op =
    op ;
day_frame:
    gosub move_orbs
    gosub show_banner
    gosub next_frame
    push day_frame
    push $go
    ifgoto
    call cdstop
    push $h                     # the banner and the title go while the night comes
    push 2
    op =
    op ;
    gosub hide
    push $h
    push 9
    op =
    op ;
    gosub hide

# ---- Wipe to the night through the mask. ----------------------------------------------
    push 1
    push $night
    push 0
    push 0
    push 0
    push 0
    call spset
    push $h
    push 1
    op =
    op ;
    push $fl
    push 0
    op =
    op ;
    push $px
    push 0
    op =
    op ;
    push $py
    push 0
    op =
    op ;
    push $pri
    push 5
    op =
    op ;
    gosub place
    push $base
    push -256
    op =
    op ;
wipe_frame:
    push 1
    push $wipe
    push $base
    push 0
    push 8
    call spatr
    gosub move_orbs
    gosub next_frame
    push $base
    push 4
    op +=
    op ;
    push wipe_done              # ends once the base has passed 32: every mask value shows the night
    push $base
    push 36
    op <
    ifgoto
    push wipe_frame
    goto
wipe_done:
    push 0                      # the night becomes the back picture
    push $night
    push 0
    push 0
    push 0
    push 0
    call spset
    push 1
    push -1
    push 0
    push 0
    push 0
    call spatr
    push $h
    push 1
    op =
    op ;
    gosub hide

# ==== Scene 2: the hill at night. ======================================================
    push 12                     # the caption comes with the night
    push 0
    push 584
    push 36
    push 0
    push 0
    push 30
    push 0.0
    call spmove
    push 10
    push 300
    push 480
    push 2.0943334
    push 1.57075
    push 0.13089584
    call spwave
    push $orbflags
    push 0
    op =
    op ;
    push "hill"                 # hill.mid, repeating
    push 1
    call midiplay

# The girl comes in through her own alpha, standing on the near hill.
    push $alpha
    push 0
    op =
    op ;
girl_frame:
    push $fl
    push 8                      # own alpha in bits 8..15
    push $alpha
    push 256
    op *
    op +
    op =
    op ;
    gosub show_girl
    gosub move_orbs
    gosub next_frame
    push girl_done
    push $alpha
    push 255
    op <
    ifgoto
    push $alpha
    push 16
    op +=
    op ;
    push girl_ok
    push $alpha
    push 255
    op >
    ifgoto
    push $alpha
    push 255
    op =
    op ;
girl_ok:
    push girl_frame
    goto
girl_done:
    push $fl                    # from now on the picture's own alpha alone
    push 0
    op =
    op ;
    gosub show_girl
    push scene3                 # a save that had reached the third scene goes on there
    push $place
    push 3
    op ==
    call nifgoto
    gosub show_window
    push $place
    push 2
    op =
    op ;
    gosub clear_text
    push $textframe             # who speaks, outlined in pink
    push 4
    push 0
    push 18
    push 18
    push -8026                  # 0xFFFFE0A6, pale gold
    push -5230496               # 0xFFB03060, a rose border
    push -1
    push -354417664             # 0xEAE00400, the standard outline shape
    push "ミオ"
    call print2
    push $line
    push "「今夜は星がよく見えるね。丘の上まで行こうか？」"
    op =
    op ;
    gosub type_line
    gosub choose
    push $bell
    push 0
    push 0
    push 0
    push 0
    call sndplay
    push $answer
    push $sel
    op =
    op ;
    push $place
    push 3
    op =
    op ;
    gosub write_save            # the place is kept as soon as the answer is given

# ==== Scene 3: the shooting star and the ending. =======================================
scene3:
    call midistop
    push $h
    push 14
    op =
    op ;
    gosub hide
    gosub hide_window
    push "star.avi"             # over the sky, twice its own size, at full volume
    push 100
    push 40
    push 320
    push 240
    push 0
    call movieplay
movie_frame:
    gosub move_orbs
    gosub next_frame
    push movie_frame
    call moviestate             # 1 while it runs
    push 1
    op ==
    call nifgoto
    call moviestop
    push 2                      # track 2, repeating
    push 1
    call cdplay
    gosub show_window
    gosub clear_text
    push $line
    push "丘の上で、ふたりは流れ星にねがいをかけた。"
    op =
    op ;
    push ending_set
    push $answer
    ifgoto
    push $line
    push "ふもとの草の上で、ふたりは流れ星を数えた。"
    op =
    op ;
ending_set:
    gosub type_line
    push $textframe
    push 400
    push 58
    push 20
    push 20
    push -986881                # 0xFFF0F0FF, moonlight
    push -14667680              # 0xFF203060, a deep blue border
    push -1
    push -354417664
    push "― おしまい ―"
    call print2
ending_frame:
    gosub move_orbs
    gosub next_frame
    push ending_frame
    push $go
    ifgoto

    push $place                 # the story is over: the next one starts from the beginning
    push 1
    op =
    op ;
    push $endings
    op ++
    op ;
    gosub write_save
    call cdstop
    gosub make_title
    gosub hide_window

# ---- Crossfade back to the day. -------------------------------------------------------
    push 1
    push $day
    push 0
    push 0
    push 0
    push 0
    call spset
    push $alpha
    push 0
    op =
    op ;
fade_frame:
    push 1
    push 8                      # own alpha in bits 8..15
    push $alpha
    push 256
    op *
    op +
    push 0
    push 0
    push 0
    push 0
    push 5
    push 0.0
    call spmove
    push $fl                    # the girl goes as the day comes
    push 8
    push 255
    push $alpha
    op -
    push 256
    op *
    op +
    op =
    op ;
    gosub show_girl
    gosub move_orbs
    gosub next_frame
    push $alpha
    push 5
    op +=
    op ;
    push fade_done
    push $alpha
    push 256
    op <
    ifgoto
    push fade_frame
    goto
fade_done:
    push 0
    push $day
    push 0
    push 0
    push 0
    push 0
    call spset
    # the incoming picture, the caption and the girl go
    push $h
    push 1
    op =
    op ;
    gosub hide
    push $h
    push 12
    op =
    op ;
    gosub hide
    push $h
    push 13
    op =
    op ;
    gosub hide
    push 0                      # the wave stops
    push 0
    push 480
    push 2.0943334
    push 1.57075
    push 0.13089584
    call spwave
    push day
    goto

# ---- Subroutines. ---------------------------------------------------------------------

# Waits for the next frame (sixty a second) and counts it in $t. $clicked is 1 when the
# player clicked, with the place in $cx, $cy; $pressed is 1 when Enter (Z, the first
# button) has just gone down; $go is 1 for either.
next_frame:
    push 16
    call wait
    push $t
    op ++
    op ;
    push $clicked
    push 0
    op =
    op ;
    push no_click
    push 256                    # kind of the latest click record
    call mouse
    ifgoto
    push $clicked
    push 1
    op =
    op ;
    push $cx
    push 257
    call mouse
    op =
    op ;
    push $cy
    push 258
    call mouse
    op =
    op ;
    push $ignored
    push 259                    # consume it
    call mouse
    op =
    op ;
no_click:
    push $key
    push 2                      # logical input 2: Enter, Z or the first button
    call key
    op =
    op ;
    push $pressed
    push $key
    push $held
    op >
    op =
    op ;
    push $held
    push $key
    op =
    op ;
    push $go
    push $clicked
    push $pressed
    op ||
    op =
    op ;
    return

# Shows sprite $h at ($px, $py) with flags $fl and priority $pri, at its picture's size;
# hide takes it off the screen.
place:
    push $h
    push $fl
    push $px
    push $py
    push 0
    push 0
    push $pri
    push 0.0
    call spmove
    return
hide:
    push $h
    push 0
    push 0
    push 0
    push 0
    push 0
    push -1
    push 0.0
    call spmove
    return

# The girl on the near hill, with the flags in $fl.
show_girl:
    push $h
    push 13
    op =
    op ;
    push $px
    push 452
    op =
    op ;
    push $py
    push 168
    op =
    op ;
    push $pri
    push 12
    op =
    op ;
    gosub place
    return

# The text window at the foot of the screen and the clear frame its text is written into.
show_window:
    push $h
    push 10
    op =
    op ;
    push $fl
    push 0
    op =
    op ;
    push $px
    push 20
    op =
    op ;
    push $py
    push 352
    op =
    op ;
    push $pri
    push 24
    op =
    op ;
    gosub place
    push $h
    push 11
    op =
    op ;
    push $px
    push 40
    op =
    op ;
    push $py
    push 366
    op =
    op ;
    push $pri
    push 25
    op =
    op ;
    gosub place
    return
hide_window:
    push $h
    push 10
    op =
    op ;
    gosub hide
    push $h
    push 11
    op =
    op ;
    gosub hide
    return
clear_text:
    push $textframe
    push 0
    push 0
    push 560
    push 92
    push 0                      # clear: alpha 0
    call full
    return

# Types $line into the text window's second row, one character (two bytes) every other
# frame. A click or Enter while it types shows the rest at once.
type_line:
    push $n
    push 0
    op =
    op ;
    push $len
    push $line
    call strlen
    op =
    op ;
type_step:
    push $n
    push 2
    op +=
    op ;
    push type_all
    push $go
    ifgoto
    push $n
    push $len
    op =
    op ;
type_all:
    push type_shown
    push $n
    push $len
    op >
    ifgoto
    push $n
    push $len
    op =
    op ;
type_shown:
    push $shown
    push $line
    push $n
    call lefts
    op =
    op ;
    push $textframe
    push 0
    push 28
    push 560
    push 28
    push 0
    call full
    push $textframe
    push 4
    push 28
    push 22
    push 22
    push -1                     # 0xFFFFFFFF
    push -14667680              # 0xFF203060
    push -1
    push -354417664             # 0xEAE00400, the standard outline shape
    push $shown
    call print2
    gosub move_orbs
    gosub next_frame
    gosub move_orbs
    gosub next_frame
    push type_step
    push $n
    push $len
    op <
    call nifgoto
    return

# The two answers in a panel over the sky. The mouse points at one (when it moves) and a
# click on it chooses it; Up and Down move between them and Enter or Z chooses. $sel holds
# the answer, 0 or 1.
choose:
    push $sel
    push 0
    op =
    op ;
    push $lastx
    push 0
    call mouse
    op =
    op ;
    push $lasty
    push 1
    call mouse
    op =
    op ;
    gosub draw_choice
    push $h
    push 14
    op =
    op ;
    push $fl
    push 0xD008                 # alpha 208 in bits 8..15, bit 3 to use it
    op =
    op ;
    push $px
    push 170
    op =
    op ;
    push $py
    push 150
    op =
    op ;
    push $pri
    push 26
    op =
    op ;
    gosub place
choose_frame:
    gosub move_orbs
    gosub next_frame
    push $want
    push $sel
    op =
    op ;
    push $mx                    # the mouse, when it has moved
    push 0
    call mouse
    op =
    op ;
    push $my
    push 1
    call mouse
    op =
    op ;
    push mouse_still
    push $mx
    push $lastx
    op !=
    push $my
    push $lasty
    op !=
    op ||
    ifgoto
    push $lastx
    push $mx
    op =
    op ;
    push $lasty
    push $my
    op =
    op ;
    push $qx
    push $mx
    op =
    op ;
    push $qy
    push $my
    op =
    op ;
    gosub row_at
    push mouse_still
    push $row
    push 0
    op >=
    ifgoto
    push $want
    push $row
    op =
    op ;
mouse_still:
    push $v                     # logical input 1: Down minus Up
    push 1
    call key
    op =
    op ;
    push not_down
    push $v
    push 0
    op >
    push $vheld
    push 0
    op <=
    op &&
    ifgoto
    push $want
    push 1
    op =
    op ;
not_down:
    push not_up
    push $v
    push 0
    op <
    push $vheld
    push 0
    op >=
    op &&
    ifgoto
    push $want
    push 0
    op =
    op ;
not_up:
    push $vheld
    push $v
    op =
    op ;
    push same_answer
    push $want
    push $sel
    op !=
    ifgoto
    push $sel
    push $want
    op =
    op ;
    push $tick
    call sndstop
    push $tick
    push 0
    push 0
    push 0
    push 0
    call sndplay
    gosub draw_choice
same_answer:
    push chosen
    push $pressed
    call nifgoto
    push choose_frame           # a click counts on an answer only
    push $clicked
    ifgoto
    push $qx
    push $cx
    op =
    op ;
    push $qy
    push $cy
    op =
    op ;
    gosub row_at
    push choose_frame
    push $row
    push 0
    op >=
    ifgoto
    push $sel
    push $row
    op =
    op ;
chosen:
    return

# $row: the answer under the point ($qx, $qy), or -1. The panel is at (170, 150), its
# rows 48 high from 4 down.
row_at:
    push $row
    push -1
    op =
    op ;
    push not_on_row
    push $qx
    push 176
    op >=
    push $qx
    push 464
    op <
    op &&
    push $qy
    push 154
    op >=
    op &&
    push $qy
    push 250
    op <
    op &&
    ifgoto
    push $row
    push $qy
    push 154
    op -
    push 48
    op \
    op =
    op ;
not_on_row:
    return

# The answers, the chosen one on a lighter band and in a warmer white, anti-aliased over
# the panel's own pixels.
draw_choice:
    push $choice
    push 0
    push 0
    push 300
    push 104
    push 0x101830               # night blue
    call full
    push $choice
    push 6
    push $sel
    push 48
    op *
    push 4
    op +
    push 288
    push 48
    push 0x34448C
    call full
    push $k
    push 0
    op =
    op ;
choice_row:
    push choice_done
    push $k
    push 2
    op <
    ifgoto
    push $colour
    push 0x00B8C0D8             # the other answer, a dimmer white
    op =
    op ;
    push row_colour
    push $k
    push $sel
    op ==
    ifgoto
    push $colour
    push 0x00FFF0C0
    op =
    op ;
row_colour:
    push $answertext
    push "「うん、行こう！」"
    op =
    op ;
    push row_text
    push $k
    ifgoto
    push $answertext
    push "「ここで一緒に見よう」"
    op =
    op ;
row_text:
    push $choice
    push 24
    push $k
    push 48
    op *
    push 17
    op +
    push 22
    push 22
    push $colour
    push 0
    push -1                     # mixed with the panel's own pixels
    push 0                      # anti-aliased
    push $answertext
    call print2
    push $k
    op ++
    op ;
    push choice_row
    goto
choice_done:
    return

# Six orbs on a slow Lissajous path, breathing in size while they are drawn plainly (an
# additive sprite is drawn at its picture's size, so its rectangle stays that size).
move_orbs:
    push $k
    push 0
    op =
    op ;
orb_loop:
    push orbs_moved
    push $k
    push 6
    op <
    ifgoto
    push $ang
    push $t
    push 0.02
    op *
    push $k
    push 1.0471976
    op *
    op +
    op =
    op ;
    push $size
    push 40
    push 16.0
    push $ang
    push 3.0
    op *
    call sin
    op *
    call int
    op +
    op =
    op ;
    push sized                  # additive sprites are drawn at their own size: keep it
    push $orbflags
    ifgoto
    push $size
    push 48
    op =
    op ;
sized:
    push $k                     # handle
    push 3
    op +
    push $orbflags
    push 296                    # x: centred path minus half the size
    push 230.0
    push $ang
    call cos
    op *
    call int
    op +
    push $size
    push 2
    op \
    op -
    push 24
    op +
    push 190                    # y
    push 110.0
    push $ang
    push 1.5
    op *
    call sin
    op *
    call int
    op +
    push $size
    push 2
    op \
    op -
    push 24
    op +
    push $size
    push $size
    push 10
    push 0.0
    call spmove
    push $k
    op ++
    op ;
    push orb_loop
    goto
orbs_moved:
    return

# The banner at the foot of the screen: its alpha breathes, its angle sways.
show_banner:
    push $alpha
    push 190
    push 60.0
    push $t
    push 0.08
    op *
    call sin
    op *
    call int
    op +
    op =
    op ;
    push 2
    push 8
    push $alpha
    push 256
    op *
    op +
    push 160
    push 380
    push 0
    push 0
    push 20
    push 0.06
    push $t
    push 0.05
    op *
    call sin
    op *
    call spmove
    return

# The frames of the text: the title, outlined into a clear frame with alpha (the outline is
# composited with the frame's alpha); the text window's clear frame; the answers' panel,
# opaque and shown translucent; and a vertical caption for the night, outlined the same way.
make_text:
    push $titleframe
    push 300
    push 96
    push 32
    push 2                      # mode 2: the frame's alpha counts
    call frame
    op =
    op ;
    gosub make_title
    push 9
    push $titleframe
    push 0
    push 0
    push 0
    push 0
    call spset

    push $textframe
    push 560
    push 92
    push 32
    push 2
    call frame
    op =
    op ;
    push 11
    push $textframe
    push 0
    push 0
    push 0
    push 0
    call spset
    push $choice
    push 300
    push 104
    push 32
    push 0
    call frame
    op =
    op ;
    push 14
    push $choice
    push 0
    push 0
    push 0
    push 0
    call spset

    push $caption
    push 48
    push 172
    push 32
    push 2
    call frame
    op =
    op ;
    push $caption
    push 8
    push 8
    push 32
    push -32                    # a negative height writes downwards
    push -986881                # 0xFFF0F0FF, moonlight
    push -14667680              # 0xFF203060, a deep blue border
    push -1
    push -354417664
    push "夜の丘にて"
    call print2
    push 12
    push $caption
    push 0
    push 0
    push 0
    push 0
    call spset
    return

# The title and, under it, where the story goes on and how many endings were seen.
make_title:
    push $titleframe
    push 0
    push 0
    push 300
    push 96
    push 0
    call full
    push $titleframe
    push 10
    push 10
    push 48
    push 48
    push -3904                  # 0xFFFFF0C0, warm white
    push -12574624              # 0xFF402060, a dark purple border
    push -1                     # over the frame's own (clear) pixels
    push -354417664             # 0xEAE00400, the standard outline shape
    push "星降る丘"
    call print2
    push $titleframe
    push 14
    push 68
    push 16
    push 16
    push -1                     # 0xFFFFFFFF
    push -14667680              # 0xFF203060
    push -1
    push -354417664
    push "つづきは第{$place}景から・結末{$endings}回"
    call print2
    return

# The save: the scene to go on from (1 to 3), the answer given and the endings seen, kept
# scrambled in the save folder. Without a save, or with one that holds no such place, the
# story starts from the beginning.
read_save:
    push $place
    push 1
    op =
    op ;
    push $answer
    push 0
    op =
    op ;
    push $endings
    push 0
    op =
    op ;
    push $save
    push "demo.sav"
    push 6                      # the save folder, scrambled, for reading
    call fopen
    op =
    op ;
    push save_read
    push $save
    push 0
    op <
    call nifgoto                # -1: no save yet
    push $save
    push $place
    call fload
    push $save
    push $answer
    call fload
    push $save
    push $endings
    call fload
    push $save
    call fclose
save_read:
    push place_ok
    push $place
    push 1
    op >=
    push $place
    push 3
    op <=
    op &&
    call nifgoto
    push $place
    push 1
    op =
    op ;
place_ok:
    return

write_save:
    push $save
    push "demo.sav"
    push 7                      # the save folder, scrambled, for writing
    call fopen
    op =
    op ;
    push $save
    push $place
    call fsave
    push $save
    push $answer
    call fsave
    push $save
    push $endings
    call fsave
    push $save
    call fclose                 # the file reaches the disk here
    return
