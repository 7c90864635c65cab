// A construction.
