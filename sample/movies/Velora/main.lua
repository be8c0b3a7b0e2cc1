-- The shell's main movie: the docks the pages and dialogs are shown in.
-- Pages come from their own movies; this one only holds them.
nuvex.RequestFrames(1)
