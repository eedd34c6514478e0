// The target that builds a precompiled header the libraries and tests reuse.
