# Counts $i from 0 to 9, adding each value to $total, then ends the task.
    push $i
    push 0
    op =
    op ;
    push $total
    push 0
    op =
    op ;
loop:
    push done                   # where ifgoto goes when the condition is 0
    push $i
    push 10
    op <
    ifgoto
    push $total
    push $i
    op +=
    op ;
    push $i
    op ++
    op ;
    push loop
    goto
done:
    push "total {$total} after {$i} rounds"
    call title                  # the window title shows the result
    call end
