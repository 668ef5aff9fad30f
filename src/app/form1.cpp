/*
 * Looks up each control of the form by its name and type and gathers the results as references in
 * one Form1. The form stays the owner of the controls.
 */
#include "app/form1.h"

namespace fp::app {

Form1 Form1::resolve(forms::Form& form) {
  using namespace forms;
  // The initialisers must stand in the order in which the struct declares its members, and a
  // reference member without one does not compile, so a new control needs its line both there and
  // here.
  return Form1{
      .form = form,
      .Drive1 = form.get<DriveList>("Drive1"),
      .Dir1 = form.get<DirectoryList>("Dir1"),
      .File1 = form.get<FileList>("File1"),
      .selwipe = form.get<TextBox>("selwipe"),
      .wipebuttn = form.get<CommandButton>("wipebuttn"),
      .exitbuttn = form.get<CommandButton>("exitbuttn"),
      .Label1 = form.get<Label>("Label1"),
      .helptext = form.get<TextBox>("helptext"),
      .Frame1 = form.get<Frame>("Frame1"),
      .Option1 = form.get<OptionButton>("Option1"),
      .Option2 = form.get<OptionButton>("Option2"),
      .Option3 = form.get<OptionButton>("Option3"),
      .Option4 = form.get<OptionButton>("Option4"),
      .Option5 = form.get<OptionButton>("Option5"),
      .Option6 = form.get<OptionButton>("Option6"),
      .MNUHELPTITLE = form.get<MenuTitle>("MNUHELPTITLE"),
      .aboutvkmnu = form.get<MenuItem>("aboutvkmnu"),
      .interfacemnu = form.get<MenuItem>("interfacemnu"),
      .purgemnu = form.get<MenuItem>("purgemnu"),
      .othermnu = form.get<MenuItem>("othermnu"),
      .mnusepbar = form.get<MenuItem>("mnusepbar"),
      .mnuclosehelp = form.get<MenuItem>("mnuclosehelp"),
  };
}

}  // namespace fp::app
