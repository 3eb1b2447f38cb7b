// A minimal main frame for a program whose own frame is not written yet: a
// File menu with Exit, a status bar, and its placement kept in the profile.
#pragma once

#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>

namespace plat {

class Profile;

// Reads "MainFrmPos" (a 16-byte rectangle: left, top, right, bottom) and
// "MainFrmMax" from the section and applies them; other sizes are ignored.
void LoadFramePlacement(wxFrame& frame, const Profile& profile, const std::string& section);
// Writes the frame's normal-position rectangle and its maximised state.
void SaveFramePlacement(const wxFrame& frame, Profile& profile, const std::string& section);

class SkeletonFrame : public wxFrame {
public:
    SkeletonFrame(const std::string& title, Profile& profile);

private:
    void OnExit(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    Profile& profile_;
};

// Start-up of a skeleton program: loads <company>/<program>.conf, installs it
// as the application profile, shows the frame, and saves the profile at exit.
class SkeletonApp : public wxApp {
public:
    explicit SkeletonApp(std::string program);
    ~SkeletonApp() override;
    bool OnInit() override;
    int OnExit() override;

private:
    std::string program_;
    std::unique_ptr<Profile> profile_;
};

}  // namespace plat
