# Included from names.s, found beside it.
.var counter 40
