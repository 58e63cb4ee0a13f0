# Writes "hello" into notes.txt in the data folder (plain) and a number into progress.dat
# in the save folder (scrambled), then ends.
    push $text
    push "hello"
    op =
    op ;
    push $notes
    push "notes.txt"
    push 1                      # the data folder, plain, for writing
    call fopen
    op =
    op ;
    push $notes
    push $text
    push 5
    call fwrite
    push $notes
    call fclose
    push $score
    push 1234
    op =
    op ;
    push $save
    push "progress.dat"
    push 7                      # the save folder, scrambled, for writing
    call fopen
    op =
    op ;
    push $save
    push $score
    call fsave
    push $save
    call fclose
    call end
