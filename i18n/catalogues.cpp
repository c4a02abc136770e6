// Holds the compiled translation catalogues as resources.
