-- A row of the home page's favourites, of the call history, of the MMS inbox
-- or of a conversation, or a conversation's day header: the list shows it;
-- it handles nothing.
local clip = ...
