#pragma once
// Fills an athlete chooser: "<surname>, <first name>" with the athlete id,
// limited to the squad chosen in the settings (key kader "<label>;<code>" of
// section FEinstellungen, label matched with LIKE) and, with a squad, to the
// sex chosen there. The box is not emptied first.

class TMysqlObj;
class TTeIDComboBox;

void FillAthletes(TTeIDComboBox* box, TMysqlObj& db);
