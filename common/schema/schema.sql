-- The mail store. Created once by the installer; programs never create or alter tables.
-- Booleans are 0/1 integers so that "= true" and "= false" work; date-times are REAL day
-- numbers counted from 1899-12-30 in local time.

CREATE TABLE Mail (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  UID TEXT,
  Subject TEXT,
  Sender TEXT,
  "From" TEXT,
  FromName TEXT,
  FromAddress TEXT,
  MailTo TEXT,
  Date REAL,
  Attachements INTEGER,
  Recipients TEXT,
  CC TEXT,
  BCC TEXT,
  Priority INTEGER,
  ReadDate REAL,
  ReceiveDate REAL,
  CreateDate REAL,
  DeleteDate REAL,
  Mail BLOB,
  ID_Folder INTEGER,
  HasHTML INTEGER NOT NULL DEFAULT 0,
  FromSMTPID INTEGER,
  ReturnReceipt INTEGER NOT NULL DEFAULT 0,
  Replyed INTEGER NOT NULL DEFAULT 0,
  Color INTEGER,
  FilterMsg TEXT
);
CREATE INDEX Mail_Folder ON Mail(ID_Folder);
CREATE INDEX Mail_UID ON Mail(UID);
-- the tray program counts the unread messages of the whole store
CREATE INDEX Mail_Unread ON Mail(ReadDate) WHERE ReadDate IS NULL;

CREATE TABLE Attachements (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  UID TEXT,
  FileName TEXT,
  Size INTEGER,
  Data BLOB
);
CREATE INDEX Attachements_UID ON Attachements(UID);

CREATE TABLE Folder (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_PARENT INTEGER,
  NAME TEXT,
  FOLDER_TYPE INTEGER
);
CREATE INDEX Folder_Parent ON Folder(ID_PARENT);

CREATE TABLE POP3_Account (
  email TEXT PRIMARY KEY,
  Active INTEGER NOT NULL DEFAULT 0,
  pop3 TEXT,
  UserName TEXT,
  PassWord TEXT,
  SecurePassword INTEGER NOT NULL DEFAULT 0,
  Pop3Port INTEGER,
  Pop3SSL INTEGER NOT NULL DEFAULT 0,
  LeaveCopyOnServer INTEGER NOT NULL DEFAULT 0,
  RemoveFromServerInDays INTEGER,
  InBoxID INTEGER,
  AccountName TEXT
);

CREATE TABLE SMTP_Account (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  AccountName TEXT,
  smtp TEXT,
  UserName TEXT,
  PassWord TEXT,
  EMail TEXT,
  SmtpPort INTEGER,
  SecurePassword INTEGER NOT NULL DEFAULT 0,
  SmtpSSL INTEGER NOT NULL DEFAULT 0,
  Footer TEXT,
  "Default" INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE UID (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  UIDL TEXT,
  UserName TEXT
);
CREATE INDEX UID_User ON UID(UserName, UIDL);

CREATE TABLE Global (
  ID INTEGER PRIMARY KEY,
  SendAndReceive INTEGER NOT NULL DEFAULT 0,
  SendAndReceiveTime INTEGER,
  StartOnWinStart INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE MessageRule (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  RuleName TEXT,
  Active INTEGER NOT NULL DEFAULT 0,
  Description TEXT,
  ExecuteOrder INTEGER,
  Subject TEXT,
  "To" TEXT,
  "From" TEXT,
  CC TEXT,
  Body TEXT,
  Action INTEGER,
  Folder INTEGER,
  SenderKnown INTEGER NOT NULL DEFAULT 0,
  SenderUnknown INTEGER NOT NULL DEFAULT 0,
  Color INTEGER
);

CREATE TABLE Themes (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Mood TEXT,
  Name TEXT,
  Info TEXT,
  CSS TEXT,
  Image BLOB
);

CREATE TABLE AddressComplete (
  AutoCompleteName TEXT,
  RealName TEXT,
  EMail TEXT
);

-- The address book: contacts of resource 1, keyed by RecordID handed out through RecordIDS.
CREATE TABLE Resources (
  ResourceID INTEGER PRIMARY KEY,
  Description TEXT
);
CREATE TABLE Contacts (
  RecordID INTEGER PRIMARY KEY,
  ResourceID INTEGER NOT NULL DEFAULT 1,
  FirstName TEXT,
  LastName TEXT,
  EMail TEXT,
  Title TEXT,
  Company TEXT,
  JobPosition TEXT,
  Address TEXT,
  City TEXT,
  State TEXT,
  Zip TEXT,
  Country TEXT,
  Phone1 TEXT,
  Phone2 TEXT,
  Phone3 TEXT,
  Phone4 TEXT,
  EMail2 TEXT,
  EMail3 TEXT,
  Category TEXT,
  Notes TEXT
);
CREATE INDEX Contacts_EMail ON Contacts(EMail);
CREATE TABLE RecordIDS (
  ContactID INTEGER
);

-- Rows every installed store holds. Folder 1 is the root, so no later folder can take ID 1.
INSERT INTO Folder (ID, ID_PARENT, NAME, FOLDER_TYPE) VALUES (1, 0, 'Nuvix', 0);
INSERT INTO Folder (ID_PARENT, NAME, FOLDER_TYPE) VALUES (1, 'InBox', 1);
INSERT INTO Folder (ID_PARENT, NAME, FOLDER_TYPE) VALUES (1, 'OutBox', 2);
INSERT INTO Folder (ID_PARENT, NAME, FOLDER_TYPE) VALUES (1, 'Draft', 3);
INSERT INTO Folder (ID_PARENT, NAME, FOLDER_TYPE) VALUES (1, 'Deleted', 4);
INSERT INTO Folder (ID_PARENT, NAME, FOLDER_TYPE) VALUES (1, 'Sent', 5);
INSERT INTO Folder (ID_PARENT, NAME, FOLDER_TYPE) VALUES (1, 'Address Book', 7);
INSERT INTO Global (ID, SendAndReceive, SendAndReceiveTime, StartOnWinStart) VALUES (1, 1, 10, 0);
INSERT INTO Resources (ResourceID, Description) VALUES (1, 'Nuvix');
INSERT INTO RecordIDS (ContactID) VALUES (0);

PRAGMA user_version=1;
