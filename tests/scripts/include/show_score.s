# Shows the score in the window title.
show_score:
    push "score {var 12 width -5 mode 1}"
    call title
    return
