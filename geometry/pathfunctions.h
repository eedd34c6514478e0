#pragma once
// File names, files and folders, and objects stored as whole files.
//
// The splitting functions take local paths ("/a/b.txt") and, since stored
// paths of older documents are shown and split too, "\" and a drive letter
// ("C:\a\b.txt") as well; they only cut texts and never touch the disk.

#include <QList>
#include <QString>
#include <QStringList>

class CObject;

// The file name without folder and extension: "/a/b.c.txt" gives "b.c".
QString GetPathFileName(const QString& path);
// The extension with its dot: ".txt"; "" when there is none.
QString GetPathExtension(const QString& path);
// Drive and folder with the final separator: "/a/" for "/a/b.txt", "" for a
// bare file name.
QString GetPathFolder(const QString& path);
// The same without the final separator ("/" itself stays).
QString GetPathFolderNoSlash(const QString& path);
// Folder and file name without the extension.
QString GetPathWithoutExtension(const QString& path);
// File name and extension.
QString GetFileNameWithExtension(const QString& path);

// True for an empty folder; otherwise when the path begins with the folder
// and a separator, compared ignoring case.
bool IsPathInFolder(const QString& path, const QString& folder);

// Creates the file, or empties an existing one; true when that worked.
bool TestCreateFile(const QString& path);

// Creates a folder with its missing parents. An existing folder is success;
// an existing file of that name fails with errno EEXIST.
bool CreateDirectoryChain(const QString& path);

// The greatest number that the titles (names without extension) of the files
// matching the pattern ("/folder/*.dat") begin with; 0 when there is none.
int GetMaxNumberedFileTitle(const QString& pattern);

// The lines of a text file (Windows-1251, CR LF read as LF), each with its
// line end; lines over 999 bytes arrive in pieces. With maxLines >= 1 at most
// that many. False when the file cannot be opened.
bool ReadTextLines(const QString& path, QStringList& lines, int maxLines);

// Reads an object stored as a whole file (no class tag). False when the file
// cannot be opened or reading fails; the object may then hold part of the
// file, so callers that must keep their data read into a fresh object.
bool LoadObjectFromFile(CObject& object, const QString& path);

// Stores an object as a whole file: the folder is made when missing
// (CICException 2143), the object is written to a temporary file beside the
// target and renamed over it, so a failure leaves the old file. A file that
// cannot be written throws CICException 2004; an exception of the object's
// own writing is passed on.
void SaveObjectToFile(CObject& object, const QString& path);
