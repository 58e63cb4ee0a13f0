# The demo game: a day landscape with glowing orbs circling over it and a START banner.
# A click or Enter (Z, the first joystick button) wipes to the night through a mask;
# at night the hills ripple in a wave, and the next click crossfades back to the day.
#
# Sprites are taken from a fresh table, so their handles are known: 0 the back picture,
# 1 the picture coming in during a transition, 2 the banner, 3..8 the orbs, 9 the title,
# 10 the line of dialogue, 11 the night's vertical caption.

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

# Twelve sprites: 0 back, 1 incoming, 2 banner, 3..8 orbs, 9..11 text.
    push $k
    push 0
    op =
    op ;
take_sprite:
    push sprites_taken
    push $k
    push 12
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

# ---- Day: orbs add their light, the banner breathes and sways. -------------------------
day:
    push $days
    op ++
    op ;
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
    push 2                      # the banner goes while the night comes
    push 0
    push 0
    push 0
    push 0
    push 0
    push -1
    push 0.0
    call spmove

# ---- Wipe to the night through the mask. ----------------------------------------------
    push 1
    push $night
    push 0
    push 0
    push 0
    push 0
    call spset
    push 1
    push 0
    push 0
    push 0
    push 0
    push 0
    push 5
    push 0.0
    call spmove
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
    push 1
    push 0
    push 0
    push 0
    push 0
    push 0
    push -1
    push 0.0
    call spmove

# ---- Night: the hills ripple, the orbs drift in plain light. --------------------------
    push $nights
    op ++
    op ;
    push 11                     # the caption comes with the night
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
night_frame:
    gosub move_orbs
    gosub next_frame
    push night_frame
    push $go
    ifgoto

    gosub write_save            # the click that ends the night keeps the counts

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
    push 11                     # and goes with it
    push 0
    push 584
    push 36
    push 0
    push 0
    push -1
    push 0.0
    call spmove
    push 0
    push $day
    push 0
    push 0
    push 0
    push 0
    call spset
    push 1
    push 0
    push 0
    push 0
    push 0
    push 0
    push -1
    push 0.0
    call spmove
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

# Waits for the next frame (sixty a second), counts it in $t and sets $go to 1 when the
# player clicked or has just pressed Enter.
next_frame:
    push 16
    call wait
    push $t
    op ++
    op ;
    push $go
    push 0
    op =
    op ;
    push no_click
    push 256                    # kind of the latest click record
    call mouse
    ifgoto
    push $go
    push 1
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
    push key_seen
    push $key
    push $held
    op >
    ifgoto
    push $go
    push 1
    op =
    op ;
key_seen:
    push $held
    push $key
    op =
    op ;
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

# The text: the title outlined into a clear frame with alpha (the outline is composited
# with the frame's alpha), a line of dialogue anti-aliased over a dark panel that is shown
# translucent, and a vertical caption for the night, outlined the same way.
make_text:
    push $titleframe
    push 300
    push 96
    push 32
    push 2                      # mode 2: the frame's alpha counts
    call frame
    op =
    op ;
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
    push $titleframe            # what the save says, under the title
    push 14
    push 68
    push 16
    push 16
    push -1                     # 0xFFFFFFFF
    push -14667680              # 0xFF203060
    push -1
    push -354417664
    push "これまでに 昼{$days}回・夜{$nights}回"
    call print2
    push 9
    push $titleframe
    push 0
    push 0
    push 0
    push 0
    call spset
    push 9
    push 0
    push 16
    push 12
    push 0
    push 0
    push 30
    push 0.0
    call spmove

    push $panel
    push 600
    push 48
    push 32
    push 0
    call frame
    op =
    op ;
    push $panel
    push 0
    push 0
    push 600
    push 48
    push 0x101830               # night blue
    call full
    push $panel
    push 12
    push 12
    push 24
    push 24
    push 0x00FFFFFF             # white (an alpha byte of 0 weighs fully)
    push 0
    push -1                     # mixed with the panel's own pixels
    push 0                      # anti-aliased
    push "「今夜は星がよく見えるね。丘の上まで行こうか？」"
    call print2
    push 10
    push $panel
    push 0
    push 0
    push 0
    push 0
    call spset
    push 10
    push 0xC008                 # alpha 192 in bits 8..15, bit 3 to use it
    push 20
    push 312
    push 0
    push 0
    push 25
    push 0.0
    call spmove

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
    push 11
    push $caption
    push 0
    push 0
    push 0
    push 0
    call spset
    return

# The save: how many times the day and the night have been shown, kept scrambled in the
# save folder. Without a save yet both counts start at 0.
read_save:
    push $days
    push 0
    op =
    op ;
    push $nights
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
    push $days
    call fload
    push $save
    push $nights
    call fload
    push $save
    call fclose
save_read:
    return

write_save:
    push $save
    push "demo.sav"
    push 7                      # the save folder, scrambled, for writing
    call fopen
    op =
    op ;
    push $save
    push $days
    call fsave
    push $save
    push $nights
    call fsave
    push $save
    call fclose                 # the file reaches the disk here
    return
