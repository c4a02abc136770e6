// Holds the program icons as resources.
