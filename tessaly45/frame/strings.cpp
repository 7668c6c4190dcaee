/*
 * Builds the table that pairs numeric ids with the module's texts and hands it out as one resource
 * module object. The table and the registry script sit in an unnamed namespace, so other code
 * reaches them only through the accessor at the end. The script travels as an ordinary entry
 * beside the user messages, so whoever asks for its id gets the raw text with the placeholders
 * still in it.
 */
#include "tessaly45/frame/app.h"
#include "tevresmgr/strings.h"

// The module's localized texts, by string id. Display names of classes and the messages of
// later families join this table as they are built.
namespace {

// The keys the installer writes, as a registry script; the placeholders in percent signs are
// filled by the installer.
const char kRegistrationScript[] = R"rgs(HKLM
{
  NoRemove SOFTWARE
  {
    NoRemove Norvane
    {
      NoRemove Vellumbase
      {
        NoRemove '%PRODUCTVERSION%'
        {
          NoRemove TEV
          {
            NoRemove '%TEVMODMAJOR%.%TEVMODMINOR%'
            {
              'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
              {
                Preferences
              }
              'TevScheduleData%TEVOBJMAJOR%%TEVOBJMINOR%'
              {
                'Unwanted Class Filter'
                {
                  TevbDbBuildingServiceMember
                  TevbDbFitting
                  TevbDbMultiSegment
                  TevbDbMvPartBase
                  TevbDbSegment
                  TevbDbPartDefinition
                }
              }
            }
          }
          Applications
          {
            'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
            {
              val LOADCTRLS = d 9
              val LOADER = s '%INSTALLDIR%\\Tessaly%TEVMODMAJOR%%TEVMODMINOR%%DEBUG%.qmx'
              val DESCRIPTION = s 'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
            }
            'Tessaly40'
            {
              val LOADCTRLS = d 9
              val LOADER = s '%INSTALLDIR%\\Tessaly%TEVMODMAJOR%%TEVMODMINOR%%DEBUG%.qmx'
              val DESCRIPTION = s 'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
            }
            'Tessaly'
            {
              val LOADCTRLS = d 9
              val LOADER = s '%INSTALLDIR%\\Tessaly%TEVMODMAJOR%%TEVMODMINOR%%DEBUG%.qmx'
              val DESCRIPTION = s 'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
            }
          }
        }
      }
    }
  }
}
)rgs";

// Entry 761 is a single text: the compiler joins its two adjacent literals, so the space ending
// the first one keeps the words apart. The script is a raw literal, so its doubled backslashes
// stay two characters each.
const TevStringEntry kStrings[] = {
    {427, "This drawing was saved with an older version of the building-services settings."},
    {428, "This drawing was saved with a newer version of the building-services settings."},
    {713, "Tessaly45 Building Services"},
    {761, "The drawing's connections were made by an older version. Search for connections "
          "again?"},
    {762, "Drawing saved with an older building-services version; connections kept as stored."},
    {26000, kRegistrationScript},
};

} // namespace

const TevResourceModule* tevbResourceModule() {
    // Built on the first call and kept for later ones. The division yields the number of rows, six
    // here, so a new row is counted without another edit.
    static const TevResourceModule module("Tessaly45", kStrings, sizeof kStrings / sizeof kStrings[0]);
    // The object has static storage, so the pointer outlives the call and callers must not delete
    // it.
    return &module;
}
