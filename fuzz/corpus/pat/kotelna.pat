; Kotelna Jih, tøi okruhy
[DAT]
T_PAT=20240314103712

[Aplikace-ZD]
VC=1234567890123
TYP=31111199
PocOkruhu=3
Dvouokr=0
Mereni1=2
Mereni2=4
Mereni3=6
Mereni4=2
Neprima=1
Km=1,5
Kh=2.5
Atm=abc
Komfort=0
Tlak Vody=Voda 2.50 MPa

[Aplikace-PI]
NAZOK=Pára kotelny
GJOULE=1
hmpr=12,5

[Aplikace-PSE]
TypClony=2
MiV=2,5E-05

[Aplikace-N]
GJOULE=1
GENERGIE=0
Chlad=1

[Aplikace-PLYN3]
NazevPlynu=Zemní plyn
teplZ=-40

[Aplikace-AGA3]
Xj21=0,25

[Leyden3]
Leyd=2

[Tabulky-Voda]
FileH2o=VODA2_5.H2o

[Aplikace-O]
IoutU1=kg/h123
Tmax4=700
