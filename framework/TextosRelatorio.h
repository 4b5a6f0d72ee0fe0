#pragma once

// The captions of the report preview and of the report's own messages in
// Portuguese; called once when the program starts.
void DefineTextosRelatorio();
