# The debugger's replay: counts the passes until the A key is held and notes the clock
# then; what it holds at `noted` depends on when the input came.
    push $passes
    push 0
    op =
    op ;
wait_key:
    push 16
    call wait
    push $passes
    push 1
    op +=
    op ;
    push pressed
    push 321                    # 256 + 'A': the A key's own state
    call key
    call nifgoto                # jumps once it is held
    push wait_key
    goto
pressed:
    push $when
    call clock
    op =
    op ;
noted:
    push "pressed after {$passes} passes"
    call title
    call end
