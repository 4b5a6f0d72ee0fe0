#pragma once

#include <QIcon>

// The shared pictures of the child windows' menus, tool bars and grid
// titles, by their position in the list: 0 insert, 1 alter, 2 delete,
// 3 find, 4 save, 5 undo, 6 print, 7 refresh, 11 close, 12 sorted
// ascending, 13 sorted descending, 15 detail page, 16 list page, 17 spelling.
QIcon ImagemEditar(int indice);

inline constexpr int ImagemOrdemAscendente = 12;
inline constexpr int ImagemOrdemDescendente = 13;
