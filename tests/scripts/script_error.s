# Sets line number 7, then reads a variable that was never given a value: the script error
# ends the program.
    push 7
    call lineno
    push $total
    push $never_set
    op =
    op ;
    call end
