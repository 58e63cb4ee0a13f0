# The debugger's sessions run this: a global, locals of three types, an array and a
# subroutine called twice. The line numbers are the tests' own: keep them.
    push $score
    global
    push $score
    push 10
    op =
    op ;
    push $name
    push "Ada"
    op =
    op ;
    push $ratio
    push 1.5
    op =
    op ;
    push $list
    push 3
    call dim
    gosub add_five
    gosub add_five
    push "score {$score}"
    call title
    call end
add_five:
    push $score
    push 5
    op +=
    op ;
    return
