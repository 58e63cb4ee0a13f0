# Searches for the game disc and writes what it found into disc.txt in the data folder: "1"
# when the disc is there, "0" when it is not.
    push $found
    call cdsearch
    op =
    op ;
    push $text
    push "{$found}"
    op =
    op ;
    push $out
    push "disc.txt"
    push 1                      # the data folder, plain, for writing
    call fopen
    op =
    op ;
    push $out
    push $text
    push 1
    call fwrite
    push $out
    call fclose
    call end
