# Variable names shared by the fixture scripts.
.var score 12
.var lives
.include "counter.s"
