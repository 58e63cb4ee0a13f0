# Saves a number and a name into the save folder (scrambled), reads both back into other
# variables, and shows them in the window title.
    push $count
    push 3
    op =
    op ;
    push $name
    push "slot"
    op =
    op ;
    push $out
    push "progress.dat"
    push 7                      # the save folder, scrambled, for writing
    call fopen
    op =
    op ;
    push $out
    push $count
    call fsave
    push $out
    push $name
    call fsave
    push $out
    call fclose                 # the file reaches the disk here
    push $in
    push "progress.dat"
    push 6                      # the save folder, scrambled, for reading
    call fopen
    op =
    op ;
    push $in
    push $count2
    call fload
    push $in
    push $name2
    call fload
    push $in
    call fclose
    push "loaded {$count2} {$name2}"
    call title
    call end
