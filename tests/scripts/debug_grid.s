# A two-dimensional array for the debugger's variables view: 3 wide, 2 high, and the
# element (2, 1) set to 7.
    push $grid
    push 2
    push -3
    call dim
    push 1
    push 2
    push $grid
    push 7
    op =
    op ;
    call end
