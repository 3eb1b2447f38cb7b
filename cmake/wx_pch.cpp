// Anchor for the shared precompiled header of the wx headers.
