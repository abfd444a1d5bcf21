#pragma once
// Registers the classes of the database layer with the class registry of
// component streaming: TDatabase, TDataSource, TQuery, TTable and the field
// kinds, so component texts naming them ("TheQuery") read into real
// objects. Idempotent; the add-on and the tool call it at start-up.
void RegisterDbClasses();
