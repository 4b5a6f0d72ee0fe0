#pragma once

// One of the shared routines (Rotinas), in a file of its own.

class ClientDataSet;

// Appends to `destino` each row of `origem` whose key (the destination's
// index fields, as upper-cased text) is not there yet, copying the fields
// that both have (nested-dataset fields excepted). The source returns to its
// row. Raises the field-not-found error when the source lacks the last
// index field.
void MesclaDataSet(ClientDataSet &origem, ClientDataSet &destino);
