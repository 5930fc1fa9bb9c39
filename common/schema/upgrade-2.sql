-- Version 2: the address book columns the contacts import fills, under the contacts component's
-- own names. Dates are day numbers like every other date column; phone types are the component's
-- codes (15 business, 7 mobile, 4 home, 16 business fax); Custom1-4 hold the home address.
ALTER TABLE Contacts RENAME COLUMN JobPosition TO Job_Position;
ALTER TABLE Contacts RENAME COLUMN Notes TO Note;
ALTER TABLE Contacts ADD COLUMN Birthdate REAL;
ALTER TABLE Contacts ADD COLUMN Anniversary REAL;
ALTER TABLE Contacts ADD COLUMN PhoneType1 INTEGER;
ALTER TABLE Contacts ADD COLUMN PhoneType2 INTEGER;
ALTER TABLE Contacts ADD COLUMN PhoneType3 INTEGER;
ALTER TABLE Contacts ADD COLUMN PhoneType4 INTEGER;
ALTER TABLE Contacts ADD COLUMN Custom1 TEXT;
ALTER TABLE Contacts ADD COLUMN Custom2 TEXT;
ALTER TABLE Contacts ADD COLUMN Custom3 TEXT;
ALTER TABLE Contacts ADD COLUMN Custom4 TEXT;
-- the import's duplicate test looks a contact up by its names and address
CREATE INDEX Contacts_Names ON Contacts(LastName, FirstName);
PRAGMA user_version=2;
