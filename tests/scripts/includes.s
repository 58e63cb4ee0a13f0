# The variable names and a subroutine come from included files.
.include "include/names.s"

    push $score
    push 100
    op =
    op ;
    gosub show_score
    push $counter
    op ++
    op ;
    call end

.include "include/show_score.s"
