/*
 * Returns the current style's standard icon for each picture position shared by the windows'
 * menus, tool bars and grid titles; positions without a case, such as 8 to 10 and 14, give a null
 * icon.
 */
#include "framework/ImgEditar.h"

#include <QApplication>
#include <QStyle>

QIcon ImagemEditar(int indice)
{
    // The style is read on each call, so a style changed at run time shows on the next lookup.
    QStyle *s = QApplication::style();
    switch (indice) {
    case 0: return s->standardIcon(QStyle::SP_FileIcon);
    case 1: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 2: return s->standardIcon(QStyle::SP_TrashIcon);
    case 3: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case 4: return s->standardIcon(QStyle::SP_DialogSaveButton);
    case 5: return s->standardIcon(QStyle::SP_ArrowBack);
    case 6: return s->standardIcon(QStyle::SP_DriveHDIcon);
    case 7: return s->standardIcon(QStyle::SP_BrowserReload);
    case 11: return s->standardIcon(QStyle::SP_DialogCloseButton);
    case 12: return s->standardIcon(QStyle::SP_ArrowUp);
    case 13: return s->standardIcon(QStyle::SP_ArrowDown);
    case 15: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case 16: return s->standardIcon(QStyle::SP_FileDialogListView);
    case 17: return s->standardIcon(QStyle::SP_DialogApplyButton);
    default: return {};
    }
}
