// b.h includes nothing, but its source includes a: a and b reach one another.
