# Writes the save folder's path (fopen mode -3) into where.txt in the data folder, a file
# probe.txt into the save folder, then reads probe.txt back by the save folder's path and
# its name, as a data file, into read-back.txt in the data folder, and ends.
    push $folder
    push ""
    push -3                     # the save folder's path
    call fopen
    op =
    op ;
    push $out
    push "where.txt"
    push 1                      # the data folder, plain, for writing
    call fopen
    op =
    op ;
    push $out
    push $folder
    push 1000                   # the whole path
    call fwrite
    push $out
    call fclose
    push $text
    push "probe"
    op =
    op ;
    push $out
    push "probe.txt"
    push 5                      # the save folder, plain, for writing
    call fopen
    op =
    op ;
    push $out
    push $text
    push 5
    call fwrite
    push $out
    call fclose
    push $back
    push "{$folder}\\probe.txt"
    call fstring                # by the full path: the save folder, then the name
    op =
    op ;
    push $out
    push "read-back.txt"
    push 1
    call fopen
    op =
    op ;
    push $out
    push $back
    push 1000
    call fwrite
    push $out
    call fclose
    call end
