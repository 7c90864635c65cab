// The program's state control, menus and file and object actions.
#pragma once

#include <string>

struct KeptOpen;

// The version the main menu shows beside the program name.
inline constexpr const char* kVersion = "1.2";

// Carries the object name across the object close sequence.
extern std::string tempStore;

// Gives the status fields their values at start.
void InitState();
// Opens the scene file named by FileName (odSFile, whose result it returns); what is typed
// from then on is bounded to the numbers the file's renderer reads.
int OpenSceneFile();
// Ends the open object: closes its declaration and writes its instance at the identity.
void CloseObject();
// The scene file failed to be written: the running action has stopped; the coordinate
// file is closed, the file is shown as failed from now on, and the user is told why.
void StopAfterWriteFailure(const std::string& reason);
// The screen of a scene file that could not be written, and its key.
void ReportUnwrittenScene(const std::string& reason);
// Ends an open object and closes an open scene file; false, with the reason in `err`,
// when the scene file could not be written whole.
bool FinishScene(std::string* err);

// A line the next menu shows once, right after its status block.
void NoteForNextMenu(const std::string& text);
std::string TakeMenuNote();
// The menu note that the file `name` was there before and has been kept as `kept` says.
void NoteKeptPrevious(const std::string& name, const KeptOpen& kept);

// The main menu; with `view`, it has the View choice of --preview.
void MainMenu(bool view = false);
// Renders the scene as it stands and shows the picture (--preview).
void ViewScene();
void AddMenu();
void ConstMenu();
void FileMenu();
void PropsMenu();
void DispStatus();

void ToggleFile();
void ToggleType();
void ToggleObj();
